/*
 * Checks that the client refuses an HTTPS server whose certificate it cannot verify. The test
 * starts a local TLS server with a freshly made self-signed certificate, asks it for /config and
 * expects a ConnectionError, no text and a handler that did not run.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <thread>

#include "platform/http/http.h"
#include "tests/support/support.h"

using testsupport::QuietConsole;

namespace http = platform::http;

namespace {

// A certificate for 127.0.0.1 that no authority signed: what a man in the
// middle would present.
struct SelfSigned {
  SelfSigned() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute ago until an hour from now, so the dates are not what the client objects
    // to.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    // Points into the certificate, which keeps ownership. The name matches the address, and using
    // it as the issuer too makes the certificate self-signed.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    if (X509_sign(cert, key, EVP_sha256()) == 0) ADD_FAILURE() << "cannot sign the test certificate";
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

}  // namespace

TEST(HttpTls, RefusesAPeerItCannotVerify) {
  // Declared before the server so that the key and certificate outlive it.
  SelfSigned identity;
  httplib::SSLServer server(identity.cert, identity.key);
  std::atomic<int> answered{0};
  server.Get("/config", [&](const httplib::Request&, httplib::Response& response) {
    ++answered;
    response.set_content("{\"message\":\"from an impostor\"}", "application/json");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(server.is_running());

  http::Client client;
  QuietConsole quiet;
  http::Request request("GET", "https://127.0.0.1:" + std::to_string(port) + "/config");
  request.SetTimeoutSeconds(5);
  http::PerformBlocking(request, client);
  server.stop();
  thread.join();

  EXPECT_EQ(request.GetResult(), http::Result::ConnectionError);
  EXPECT_EQ(request.Error(), "SSL peer certificate or SSH remote key was not OK");
  EXPECT_EQ(request.Text(), "");
  // Verification fails during the handshake, before the HTTP request is sent, so the handler must
  // not have run.
  EXPECT_EQ(answered.load(), 0);
}
