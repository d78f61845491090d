/*
 * Turns a JSON tree into CBOR bytes labelled with a type name, and back. Wrap builds the envelope;
 * Unwrap parses it through DepthLimitedBuilder, checks its shape and label, and only then hands
 * out the data. Every refusal in Unwrap leaves as a SerializeError that names the expected type.
 */
#include "src/core/utils/binary_object.h"

namespace binary_object {
namespace {

using Json = nlohmann::json;

// nlohmann's tree builder with a nesting limit: its binary reader recurses
// once per level, so a crafted file of a million nested lists would
// otherwise overflow the stack instead of failing.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;

 public:
  // The false stops the base from throwing on a parse error; it records the error instead, and
  // Unwrap reads it through is_errored().
  explicit DepthLimitedBuilder(Json& root) : Base(root, false) {}

  // A false result ends the parse, and the && keeps the base from opening a container that was
  // refused.
  bool start_object(std::size_t length) { return Enter() && Base::start_object(length); }
  bool end_object() { return --depth_, Base::end_object(); }
  bool start_array(std::size_t length) { return Enter() && Base::start_array(length); }
  bool end_array() { return --depth_, Base::end_array(); }

  bool TooDeep() const { return tooDeep_; }

 private:
  bool Enter() {
    // The envelope itself takes level 1, so a record in "data" sits at level 2. Level 128 still
    // passes and level 129 stops the parse.
    if (++depth_ <= MAX_DEPTH) return true;
    tooDeep_ = true;
    return false;
  }

  int depth_ = 0;
  bool tooDeep_ = false;
};

std::string Describe(const Json& j) {
  switch (j.type()) {
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "a list";
    case Json::value_t::string: return "a text";
    default: return "a bare value";
  }
}

}  // namespace

std::string Wrap(const std::string& type, const Json& data) {
  Json envelope = Json::object();
  envelope["type"] = type;
  envelope["data"] = data;
  std::vector<std::uint8_t> bytes = Json::to_cbor(envelope);
  return std::string(bytes.begin(), bytes.end());
}

Json Unwrap(std::string_view bytes, const std::string& expectedType) {
  if (bytes.empty()) throw SerializeError("no bytes to read a " + expectedType + " from");
  Json envelope;
  DepthLimitedBuilder builder(envelope);
  bool parsed = false;
  try {
    // The final true asks for strict reading: bytes left over after the envelope make the parse
    // fail.
    parsed = Json::sax_parse(bytes, &builder, Json::input_format_t::cbor, true);
  } catch (const Json::exception& e) {
    throw SerializeError("damaged data, not a " + expectedType + ": " + e.what());
  }
  // Checked before parsed, since a depth refusal also makes parsed false and would be reported as
  // plain damage.
  if (builder.TooDeep())
    throw SerializeError("data nested deeper than " + std::to_string(MAX_DEPTH) + " levels, not a " + expectedType);
  if (!parsed || builder.is_errored()) throw SerializeError("damaged data, not a " + expectedType);
  // The contains test must precede operator[], which would insert a missing key into this
  // non-const object.
  if (!envelope.is_object() || !envelope.contains("type") || !envelope["type"].is_string() ||
      !envelope.contains("data"))
    throw SerializeError("not a saved object (" + Describe(envelope) + "), expected a " + expectedType);
  const std::string& type = envelope["type"].get_ref<const std::string&>();
  if (type != expectedType) throw SerializeError("holds a " + type + ", not a " + expectedType);
  return std::move(envelope["data"]);
}

}  // namespace binary_object
