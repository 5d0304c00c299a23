// The few parts of the C++ runtime the stub uses, without exceptions.
//
// The stub is built without exceptions, yet libstdc++'s operator new and
// its __throw_* helpers (which the containers call on a failed allocation or
// an impossible length) throw, and linking them brings in the unwinder,
// type information, the demangler and through them the locales: most of a
// megabyte in a program that must stay small. Here they end the program
// instead, with a line that says why, as an uncaught exception would have.
// The exit status is then non-zero, and the member being written is only a
// temporary file, never a file put in place.
#include <bits/functexcept.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void Stop(const char* why) {
  std::fputs("stopped: ", stderr);
  std::fputs(why, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(3);
}

void* Allocate(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) Stop("out of memory");
  return p;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace std {

void __throw_bad_alloc() { Stop("out of memory"); }
void __throw_bad_array_new_length() { Stop("out of memory"); }
void __throw_bad_function_call() { Stop("internal error (empty function)"); }
void __throw_length_error(const char* what) { Stop(what); }
void __throw_logic_error(const char* what) { Stop(what); }
void __throw_out_of_range(const char* what) { Stop(what); }
void __throw_out_of_range_fmt(const char* what, ...) { Stop(what); }
void __throw_invalid_argument(const char* what) { Stop(what); }

}  // namespace std

// The stub's bzip2 is built without stdio (BZ_NO_STDIO): its consistency
// checks report here instead of printing.
extern "C" void bz_internal_error(int) { Stop("internal error in the bzip2 decoder"); }
