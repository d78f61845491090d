#pragma once
// The binary object serialiser behind Utils::SaveFile / LoadFile and the
// packaged default configuration: one record (its fields, nested records
// and lists) as CBOR, wrapped with the name of its record type:
//
//   { "type": "Plimsa.GameConfig", "data": { ...the record's fields... } }
//
// A record opts in with a type name and nlohmann-json's field mapping:
//
//   struct GameConfig {
//     static constexpr const char* RECORD_TYPE = "Plimsa.GameConfig";
//     int reviewLevel = 10;
//     ...
//   };
//   NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GameConfig, reviewLevel, ...)
//
// (the _WITH_DEFAULT form keeps a field's default when the stored object
// lacks it, so an older file still reads after a field was added). Lists of
// serialisable types are "List<name>"; texts, booleans and numbers have
// built-in names. Reading bytes as another type, damaged bytes, bytes that
// are not CBOR at all or nesting deeper than MAX_DEPTH throw SerializeError
// with a message naming what was wrong; nothing is half-read. Cost: linear
// in the size of the record, one JSON tree in between.

#include <concepts>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

class SerializeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace binary_object {

// Deeper nesting is refused rather than parsed (the parser recurses).
inline constexpr int MAX_DEPTH = 128;

template <class T>
concept HasRecordType = requires { std::string_view(T::RECORD_TYPE); };

template <class T>
struct IsList : std::false_type {};
template <class T, class A>
struct IsList<std::vector<T, A>> : std::true_type {};

// The type name stored with an object of type T.
template <class T>
std::string RecordType() {
  if constexpr (HasRecordType<T>) {
    return std::string(T::RECORD_TYPE);
  } else if constexpr (IsList<T>::value) {
    return "List<" + RecordType<typename T::value_type>() + ">";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "string";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (std::is_integral_v<T>) {
    return (std::is_signed_v<T> ? "int" : "uint") + std::to_string(sizeof(T) * 8);
  } else if constexpr (std::is_floating_point_v<T>) {
    return sizeof(T) == sizeof(float) ? "float" : "double";
  } else {
    static_assert(HasRecordType<T>, "give the record a static constexpr const char* RECORD_TYPE");
    return {};
  }
}

// The bytes of a wrapped object.
std::string Wrap(const std::string& type, const nlohmann::json& data);
// The "data" of wrapped bytes whose "type" is expectedType; throws SerializeError.
nlohmann::json Unwrap(std::string_view bytes, const std::string& expectedType);

template <class T>
std::string Encode(const T& value) {
  return Wrap(RecordType<T>(), nlohmann::json(value));
}

template <class T>
T Decode(std::string_view bytes) {
  std::string type = RecordType<T>();
  nlohmann::json data = Unwrap(bytes, type);
  try {
    return data.template get<T>();
  } catch (const nlohmann::json::exception& e) {
    throw SerializeError("the stored " + type + " does not fit the record: " + e.what());
  }
}

}  // namespace binary_object
