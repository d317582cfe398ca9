/*
 * Reads string values from the product's registry record under the local machine root, always
 * opened read-only, so it is never created. The Language and Version Number readers share one
 * helper that reports problems to the user. ReadProductRecordValue opens the same path silently
 * and signals failure with an empty optional instead.
 */
#include "formlib/product.h"

#include "formlib/fatalerrorform.h"
#include "formlib/messageform.h"
#include "gui/exception.h"
#include "gui/registry.h"

namespace formlib {

namespace {

std::string RecordPath(const std::string& product, const std::string& version) {
  return "Software\\Orvanell\\" + product + "\\" + version;
}

constexpr int kRecordMissing = 63;
constexpr int kRecordDamaged = 1;

std::string ReadProductValue(const std::string& product, const std::string& version,
                             const std::string& valueName) {
  gui::Registry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // A record that cannot be opened goes straight to message 63 with the product name; there is no
  // exception path for this case.
  if (!registry.OpenKeyReadOnly(RecordPath(product, version))) {
    ShowNumberedMessage(kRecordMissing, product);
    return "";
  }
  try {
    return registry.ReadString(valueName);
  } catch (const gui::ERegistryException&) {
    // The key is closed before the fatal error dialog appears, so it is not held open while that
    // dialog shows.
    registry.CloseKey();
    ShowFatalError(kRecordDamaged);
    return "";
  }
}

}  // namespace

std::optional<std::string> ReadProductRecordValue(const std::string& product, const std::string& version,
                                                  const std::string& valueName) {
  gui::Registry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKeyReadOnly(RecordPath(product, version))) return std::nullopt;
  try {
    // A value of another type raises ERegistryException; turning it into nullopt keeps it apart
    // from a missing value, which reads as "".
    return registry.ReadString(valueName);
  } catch (const gui::ERegistryException&) {
    return std::nullopt;
  }
}

std::string ReadProductLanguage(const std::string& product, const std::string& version) {
  return ReadProductValue(product, version, "Language");
}

std::string ReadProductVersion(const std::string& product, const std::string& version) {
  return ReadProductValue(product, version, "Version Number");
}

}  // namespace formlib
