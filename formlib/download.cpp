#include "formlib/download.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>

#include "formlib/httpprogressform.h"
#include "formlib/libraryform.h"
#include "formlib/maker.h"
#include "gui/application.h"
#include "gui/exception.h"
#include "gui/text.h"
#include "inet/httpclient.h"

namespace formlib {

int ErrorNumberOf(const std::string& message) {
  size_t close = message.find(']');
  if (close == std::string::npos || close < 2) return 0;
  std::string digits = message.substr(1, close - 1);
  // Plain decimal digits with an optional sign, nothing else.
  size_t first = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
  if (first == digits.size() || digits.find_first_not_of("0123456789", first) != std::string::npos) return 0;
  errno = 0;
  long value = std::strtol(digits.c_str(), nullptr, 10);
  if (errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
  return static_cast<int>(value);
}

std::string DownloadFileName(const std::string& url) {
  size_t slash = url.rfind('/');
  std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return {};
  // Separators, drive colons, wildcards and control characters would leave
  // the folder or name no file.
  for (unsigned char c : name) {
    if (c < 32 || std::string("\\:*?\"<>|").find(static_cast<char>(c)) != std::string::npos) return {};
  }
  if (name.back() == '.' || name.back() == ' ') return {};
  return name;
}

namespace {

// Writes the body beside the target first and then puts it in place, so a
// full disk never leaves a truncated file under the target's name.
bool SaveBody(const inet::MemoryStream& body, const std::string& path) {
  std::wstring target = gui::Widen(path);
  std::wstring part = target + L".part";
  HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  const uint8_t* data = body.Data();
  size_t left = body.Size();
  while (ok && left > 0) {
    DWORD chunk = left > (1u << 20) ? (1u << 20) : static_cast<DWORD>(left);
    DWORD written = 0;
    ok = WriteFile(file, data, chunk, &written, nullptr) && written == chunk;
    data += written;
    left -= written;
  }
  ok = CloseHandle(file) && ok;
  if (ok) ok = MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(part.c_str());
  return ok;
}

}  // namespace

int HttpDownloadToFile(const std::string& url, const std::string& directory) {
  try {
    if (!LibraryForm) gui::App().CreateForm<TLibraryForm>(&LibraryForm);
    if (!HttpProgressForm) gui::App().CreateForm<THttpProgressForm>(&HttpProgressForm);
    auto* http = LibraryForm->Find<inet::TmsHTTPClient>("HTTPClient");
    http->ResponseBody.Clear();
    http->PostData.Clear();
    http->SetHost(kMakerWebHost);
    http->SetURL(url);
    int status = http->Get();
    if (status != 200) return status;
    std::string name = DownloadFileName(url);
    if (name.empty() || !SaveBody(http->ResponseBody, directory + name)) return 0;
    return 200;
  } catch (const gui::Exception& e) {
    return ErrorNumberOf(e.what());
  } catch (const std::exception&) {
    return 0;  // out of memory, or a handler's own failure: the download failed
  }
}

void CancelHttpDownload() {
  if (LibraryForm) LibraryForm->Find<inet::TmsHTTPClient>("HTTPClient")->Canceled = true;
}

}  // namespace formlib
