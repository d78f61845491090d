/*
 * Shows one desktop notification by calling the Notify method of the freedesktop notification
 * service on the D-Bus session bus. Each call opens its own connection, builds the message, waits
 * for the answer and closes the connection again. The result is true just when the service replied
 * without an error. The caller is blocked while waiting, for up to NOTIFY_TIMEOUT_MS.
 */
#include <dbus/dbus.h>

#include "platform/log/log.h"
#include "platform/sdk/sdk.h"

namespace platform::sdk {

namespace {

// Whether the missing bus was already reported in this run.
bool& ReportedNoBus() {
  static bool reported = false;
  return reported;
}

// libdbus needs the error initialised before use and freed afterwards; the destructor does that on
// each return path. The message text belongs to it, so the warnings copy it while the guard lives.
struct ErrorGuard {
  DBusError error;
  ErrorGuard() { dbus_error_init(&error); }
  ~ErrorGuard() { dbus_error_free(&error); }
};

}  // namespace

bool DesktopNotification::Notify(const std::string& appName, const std::string& title, const std::string& body) {
  ErrorGuard guard;
  // A private connection: closing it never disturbs another user of the shared one.
  DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &guard.error);
  if (!bus) {
    if (!ReportedNoBus()) {
      ReportedNoBus() = true;
      platform::log::Warning(std::string("Notify: no session bus (") +
                             (dbus_error_is_set(&guard.error) ? guard.error.message : "unknown") +
                             "); desktop notifications are skipped");
    }
    return false;
  }
  // By default libdbus ends the process when a bus connection obtained this way is lost; a
  // notification must not take the game down.
  dbus_connection_set_exit_on_disconnect(bus, FALSE);
  DBusMessage* call = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                   "org.freedesktop.Notifications", "Notify");
  bool ok = false;
  if (call) {
    const char* app = appName.c_str();
    const char* icon = "";
    const char* summary = title.c_str();
    const char* text = body.c_str();
    // In this protocol 0 means a new notification that replaces none, and an expiry of -1 leaves
    // the display time to the service.
    dbus_uint32_t replaces = 0;
    dbus_int32_t expire = -1;
    DBusMessageIter args, array;
    dbus_message_iter_init_append(call, &args);
    // The order and types must match the method's signature, susssasa{sv}i. The && chain stops at
    // the first append that fails, and nothing is sent then.
    bool built = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
                 dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
                 dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
                 dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary) &&
                 dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &text);
    // The lists of actions and hints are empty but must still be opened and closed, or the
    // arguments would not fit the signature.
    built = built && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &array) &&
            dbus_message_iter_close_container(&args, &array);
    built = built && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &array) &&
            dbus_message_iter_close_container(&args, &array);
    built = built && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
    if (built) {
      DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, NOTIFY_TIMEOUT_MS, &guard.error);
      if (reply) {
        ok = true;
        dbus_message_unref(reply);
      } else {
        platform::log::Warning(std::string("Notify: the notification service did not take it (") +
                               (dbus_error_is_set(&guard.error) ? guard.error.message : "no answer") + ")");
      }
    }
    dbus_message_unref(call);
  }
  // A private connection has to be closed explicitly before its last reference is dropped.
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return ok;
}

}  // namespace platform::sdk
