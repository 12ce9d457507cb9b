// The plug-in's own allocation functions. Everything it creates is asked for with
// new (std::nothrow) and a failure leaves the object absent, so the plug-in needs
// no C++ exceptions, and these keep the runtime's exception machinery out of the
// DLL altogether. That matters to a player that loads and unloads its plug-ins:
// linked in, that machinery registers the DLL's unwind tables at every load through
// the threads library, which keeps a TLS slot, two handles and 352 bytes per load
// that it never gives back, and it sets aside an exception arena of 18 KB (73 KB in
// the 64-bit build) that only a call at unload would return.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size ? size : 1);
}

// Nothing in the plug-in asks for an allocation that may throw; were anything to,
// stopping at once beats an exception that nothing would catch.
void* operator new(std::size_t size) {
  void* memory = std::malloc(size ? size : 1);
  if (!memory) std::abort();
  return memory;
}
void* operator new[](std::size_t size) { return operator new(size); }

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

// Called only through a damaged object; the runtime's version would bring the
// exception machinery back in.
extern "C" void __cxa_pure_virtual() { std::abort(); }
