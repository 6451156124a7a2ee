#pragma once
// Scoped owners for Win32 handles: one line per handle type. Resetting keeps GetLastError, so
// a failure code read after a scope ends is still the one of the failed call.

#include <windows.h>

#include <utility>

namespace hemu {

template <typename T, typename Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T handle) : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other)
      reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  T get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::invalid(); }
  // For out-parameters of Win32 calls: releases what is held and hands out the slot.
  T* put() {
    reset();
    return &handle_;
  }
  T release() { return std::exchange(handle_, Traits::invalid()); }
  void reset(T handle = Traits::invalid()) {
    if (handle_ != Traits::invalid()) {
      const DWORD error = GetLastError();
      Traits::close(handle_);
      SetLastError(error);
    }
    handle_ = handle;
  }

 private:
  T handle_ = Traits::invalid();
};

template <typename T, auto Close>
struct NullIsInvalid {
  static T invalid() { return nullptr; }
  static void close(T handle) { Close(handle); }
};

struct FileHandleTraits {
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE handle) { CloseHandle(handle); }
};

using UniqueKey = UniqueHandle<HKEY, NullIsInvalid<HKEY, RegCloseKey>>;
using UniqueFile = UniqueHandle<HANDLE, FileHandleTraits>;
using UniqueModule = UniqueHandle<HMODULE, NullIsInvalid<HMODULE, FreeLibrary>>;
using UniqueIcon = UniqueHandle<HICON, NullIsInvalid<HICON, DestroyIcon>>;
using UniqueBrush = UniqueHandle<HBRUSH, NullIsInvalid<HBRUSH, DeleteObject>>;
using UniqueMapping = UniqueHandle<HANDLE, NullIsInvalid<HANDLE, CloseHandle>>;
using UniqueView = UniqueHandle<const void*, NullIsInvalid<const void*, UnmapViewOfFile>>;

}  // namespace hemu
