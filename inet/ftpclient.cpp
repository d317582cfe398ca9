/*
 * Holds the FTP client's directory list and maps form-file property and event names onto its
 * fields, handing every other name on to TmsClientSocket. The ServerType property is stored in
 * DirList, so the client and its list always share one value. Reply codes are read from the first
 * three characters of a reply line.
 */
#include "inet/ftpclient.h"

#include "gui/formfile.h"

namespace inet {

namespace {

// Tables in which AsEnum looks up the identifier written in the form file for each enumerated
// property.
constexpr gui::formfile::Named<TmsServerType> kServerTypeNames[] = {
    {"stAuto", stAuto}, {"stUnix", stUnix}, {"stDos", stDos}, {"stHP3000", stHP3000}, {"stAS400", stAS400}};
constexpr gui::formfile::Named<TmsTransferType> kTransferTypeNames[] = {{"ttBinary", ttBinary}, {"ttASCII", ttASCII}};
constexpr gui::formfile::Named<TmsProxyType> kProxyTypeNames[] = {{"fpUserNoLogon", fpUserNoLogon},
                                                                  {"fpProxyOpen", fpProxyOpen}};

}  // namespace

int TmsFTPDirList::Add(std::unique_ptr<TmsFTPDirEntry> entry) {
  entries_.push_back(std::move(entry));
  // The new entry is always last, so its index is the count minus one.
  return Count() - 1;
}

void TmsFTPDirList::Assign(const TmsFTPDirList& source) {
  // Assigning a list to itself would clear the source before copying it, so that case returns
  // early.
  if (&source == this) return;
  Clear();
  // Each entry is copied into a new allocation, so the two lists share no entry objects.
  for (const auto& entry : source.entries_) Add(std::make_unique<TmsFTPDirEntry>(*entry));
}

TmsFTPClient::TmsFTPClient() {
  Port = 21;
  DefaultPort = 21;
}

int TmsFTPClient::GetReplyCode(const std::string& line) {
  // "220 Ready" gives 220, while "22" or "2x0" gives -1. Characters after the third are not
  // checked.
  if (line.size() < 3) return -1;
  int code = 0;
  for (size_t i = 0; i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return -1;
    code = code * 10 + (line[i] - '0');
  }
  return code;
}

bool TmsFTPClient::SetProperty(const std::string& name, const gui::formfile::Value& value) {
  if (name == "UserName") {
    UserName = value.AsString();
  } else if (name == "Password") {
    Password = value.AsString();
  } else if (name == "PassiveMode") {
    PassiveMode = value.AsBool();
  } else if (name == "ServerType") {
    SetServerType(value.AsEnum(kServerTypeNames, "server type"));
  } else if (name == "TransferType") {
    TransferType = value.AsEnum(kTransferTypeNames, "transfer type");
  } else if (name == "ProxyType") {
    ProxyType = value.AsEnum(kProxyTypeNames, "proxy type");
  } else {
    // Names not handled here fall through to the base class, and its answer is returned unchanged.
    return TmsClientSocket::SetProperty(name, value);
  }
  return true;
}

bool TmsFTPClient::BindEvent(const std::string& event, const std::string& handler,
                             const gui::HandlerTable& table, int line) {
  if (event == "OnDataTransferStart") {
    onDataTransferStart = table.Get<void(gui::Object*)>(handler, event, line);
  } else if (event == "OnDataTransferTerminate") {
    onDataTransferTerminate = table.Get<void(gui::Object*)>(handler, event, line);
  } else if (event == "OnDataTransferProgress") {
    onDataTransferProgress = table.Get<void(gui::Object*, int)>(handler, event, line);
  } else if (event == "OnLineSent") {
    onLineSent = table.Get<void(gui::Object*, const std::string&)>(handler, event, line);
  } else if (event == "OnLineReceived") {
    onLineReceived = table.Get<void(gui::Object*, const std::string&)>(handler, event, line);
  } else {
    return TmsClientSocket::BindEvent(event, handler, table, line);
  }
  return true;
}

}  // namespace inet
