// Random-access byte files for the TIFF writer and parser: one on disk
// (stdio, so the same code runs on Windows and natively) and one in memory
// (tests and the fuzzer).
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace imagelib {

class ByteFile {
 public:
  virtual ~ByteFile() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly n bytes at off; false when the file is shorter.
  virtual bool ReadAt(uint64_t off, void* dst, size_t n) = 0;
  // Writes n bytes at off, growing the file; false on a write error.
  virtual bool WriteAt(uint64_t off, const void* src, size_t n) = 0;
  virtual bool Flush() { return true; }
};

class MemoryFile : public ByteFile {
 public:
  MemoryFile() = default;
  explicit MemoryFile(std::vector<uint8_t> data) : data_(std::move(data)) {}
  uint64_t Size() const override { return data_.size(); }
  bool ReadAt(uint64_t off, void* dst, size_t n) override;
  bool WriteAt(uint64_t off, const void* src, size_t n) override;
  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

class DiskFile : public ByteFile {
 public:
  enum class Mode { Read, Update, Create };
  // Null when the file cannot be opened in that mode.
  static std::unique_ptr<DiskFile> Open(const std::string& path, Mode mode);
  ~DiskFile() override;
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t off, void* dst, size_t n) override;
  bool WriteAt(uint64_t off, const void* src, size_t n) override;
  bool Flush() override;
  // Closes the file, reporting whether everything reached the disk.
  bool Close();

 private:
  DiskFile(std::FILE* f, uint64_t size) : file_(f), size_(size) {}
  bool Seek(uint64_t off);
  std::FILE* file_;
  uint64_t size_;
};

}  // namespace imagelib
