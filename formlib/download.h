// Fetching one URL into a folder over the library form's HTTP client.
#pragma once
#include <string>

namespace formlib {

// Fetches URL with an HTTP GET and, on status 200, saves the body as
// Directory (ending in a backslash) followed by the last path segment of
// URL. Returns the HTTP status, the number of a Windows Sockets error
// ("[10061] Connection refused" gives 10061), or 0 for any other failure: a
// time-out, a cancel, a URL whose last segment is no plain file name, a
// file that could not be written (an existing file is then left as it was),
// or any other error raised on the way, running out of memory included.
int HttpDownloadToFile(const std::string& url, const std::string& directory);

// Stops a running HttpDownloadToFile at once (it then returns 0). Called
// from a handler that runs while the download waits for the network.
void CancelHttpDownload();

// The number between the first character and the first "]" of an error
// text; 0 when there is none.
int ErrorNumberOf(const std::string& message);

// The part of URL after its last "/" when it is a plain file name that stays
// inside the folder; empty otherwise.
std::string DownloadFileName(const std::string& url);

}  // namespace formlib
