#pragma once
// JsonHelper: top-level JSON arrays of records, mapped by field name through
// nlohmann-json's to_json / from_json of the element type (declare them with
// NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT so missing keys keep the
// record's defaults and unknown keys are ignored).
//
// getJsonArray reads the array as the "array" field of a Wrapper, the shape
// the back-end's answers were designed for. Text that is not a JSON array of
// such records gives an empty list and one error line "[Plimsa]JsonHelper:
// ..." (callers treat an empty list as nothing usable). Linear in the text.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/core/utils/logger.h"

class JsonHelper {
 public:
  template <class T>
  struct Wrapper {
    std::vector<T> array;
  };

  template <class T>
  static std::vector<T> getJsonArray(std::string_view json) {
    // Parsed as the array itself rather than by pasting it into a wrapper
    // text, so the text cannot add or replace fields of the wrapper.
    nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) {
      Logger::Error("JsonHelper: expected a JSON array", Logger::TAG);
      return {};
    }
    try {
      Wrapper<T> wrapper;
      wrapper.array = parsed.get<std::vector<T>>();
      return std::move(wrapper.array);
    } catch (const nlohmann::json::exception& e) {
      Logger::Error(std::string("JsonHelper: an element does not fit the record: ") + e.what(), Logger::TAG);
      return {};
    }
  }

  // "[" + the JSON of each element, separated by "," + "]".
  template <class T>
  static std::string getString(const std::vector<T>& array) {
    std::string text = "[";
    for (std::size_t i = 0; i < array.size(); ++i) {
      if (i > 0) text += ",";
      text += nlohmann::json(array[i]).dump();
    }
    return text + "]";
  }
};
