// The shell of the FTP client component: its properties, events and
// directory list. It carries no FTP commands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inet/socket.h"

namespace inet {

enum TmsServerType { stAuto, stUnix, stDos, stHP3000, stAS400 };
enum TmsProxyType { fpUserNoLogon, fpProxyOpen };
enum TmsTransferType { ttBinary, ttASCII };

using TmsDataTransferProgressEvent = std::function<void(gui::Object* sender, int ByteCount)>;

// One entry of a directory listing.
struct TmsFTPDirEntry {
  uint8_t EntryType = 0;
  std::string Name;
  int32_t Size = 0;
  double DateTime = 0;
  std::string Attributes;
};

class TmsFTPDirList {
 public:
  // Takes ownership; returns the entry's index.
  int Add(std::unique_ptr<TmsFTPDirEntry> entry);
  void Clear() { entries_.clear(); }
  TmsFTPDirEntry& Items(int index) { return *entries_.at(static_cast<size_t>(index)); }
  int Count() const { return static_cast<int>(entries_.size()); }
  // Copies every entry of source; ServerType stays as it is.
  void Assign(const TmsFTPDirList& source);

  TmsServerType ServerType = stAuto;

 private:
  std::vector<std::unique_ptr<TmsFTPDirEntry>> entries_;
};

class TmsFTPClient : public TmsClientSocket {
 public:
  TmsFTPClient();
  const char* ClassName() const override { return "TmsFTPClient"; }

  // The first three characters of a reply line as a number, -1 when they
  // are none.
  int GetReplyCode(const std::string& line) override;
  TmsServerType ServerType() const { return DirList.ServerType; }
  void SetServerType(TmsServerType type) { DirList.ServerType = type; }

  std::string UserName;
  std::string Password;
  TmsTransferType TransferType = ttBinary;
  gui::NotifyEvent onDataTransferStart;
  gui::NotifyEvent onDataTransferTerminate;
  TmsDataTransferProgressEvent onDataTransferProgress;
  TmsFTPDirList DirList;
  TmsProxyType ProxyType = fpUserNoLogon;
  bool PassiveMode = false;

  bool SetProperty(const std::string& name, const gui::formfile::Value& value) override;
  bool BindEvent(const std::string& event, const std::string& handler,
                 const gui::HandlerTable& table, int line) override;
};

}  // namespace inet
