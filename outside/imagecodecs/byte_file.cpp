/*
 * Implements the two ByteFile backends: MemoryFile grows a byte vector, while DiskFile wraps a
 * stdio handle, tracks its size itself and seeks before every read or write.
 */
#include "outside/imagecodecs/byte_file.h"

#include <cstring>

namespace imagelib {

bool MemoryFile::ReadAt(uint64_t off, void* dst, size_t n) {
  // Tests off first so that size - off cannot underflow; a read running past the end fails instead
  // of copying part.
  if (off > data_.size() || n > data_.size() - off) return false;
  if (n > 0) std::memcpy(dst, data_.data() + off, n);
  return true;
}

bool MemoryFile::WriteAt(uint64_t off, const void* src, size_t n) {
  if (off > UINT32_MAX || n > UINT32_MAX - off) return false;
  // resize zero-fills any gap between the old end and off.
  if (off + n > data_.size()) data_.resize(off + n);
  if (n > 0) std::memcpy(data_.data() + off, src, n);
  return true;
}

std::unique_ptr<DiskFile> DiskFile::Open(const std::string& path, Mode mode) {
  // "r+b" needs an existing file; "w+b" creates it or truncates it.
  const char* how = mode == Mode::Read ? "rb" : mode == Mode::Update ? "r+b" : "w+b";
  std::FILE* f = std::fopen(path.c_str(), how);
  if (!f) return nullptr;
  // Owned before the size probe so every early return closes the handle.
  std::unique_ptr<DiskFile> file(new DiskFile(f, 0));
  if (std::fseek(f, 0, SEEK_END) != 0) return nullptr;
#ifdef _WIN32
  long long size = _ftelli64(f);
#else
  long long size = ftello(f);
#endif
  if (size < 0) return nullptr;
  file->size_ = static_cast<uint64_t>(size);
  return file;
}

DiskFile::~DiskFile() {
  if (file_) std::fclose(file_);
}

bool DiskFile::Seek(uint64_t off) {
#ifdef _WIN32
  return _fseeki64(file_, static_cast<long long>(off), SEEK_SET) == 0;
#else
  return fseeko(file_, static_cast<off_t>(off), SEEK_SET) == 0;
#endif
}

bool DiskFile::ReadAt(uint64_t off, void* dst, size_t n) {
  if (off > size_ || n > size_ - off) return false;
  if (n == 0) return true;
  return Seek(off) && std::fread(dst, 1, n, file_) == n;
}

bool DiskFile::WriteAt(uint64_t off, const void* src, size_t n) {
  if (off > UINT32_MAX || n > UINT32_MAX - off) return false;  // TIFF offsets are 32-bit
  if (n == 0) return true;
  if (!Seek(off) || std::fwrite(src, 1, n, file_) != n) return false;
  if (off + n > size_) size_ = off + n;
  return true;
}

bool DiskFile::Flush() { return std::fflush(file_) == 0 && !std::ferror(file_); }

bool DiskFile::Close() {
  bool ok = Flush();
  // fclose runs even when the flush failed, and file_ is cleared so the destructor does not close
  // it a second time.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

}  // namespace imagelib
