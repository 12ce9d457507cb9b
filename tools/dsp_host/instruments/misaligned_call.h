// The player is 32-bit code that keeps its stack aligned to 4 bytes only, so a
// plug-in may be entered with a stack that is not 16-byte aligned. The host calls
// into the plug-in the same way, on purpose 4 bytes off the 16-byte boundary, so
// that code which silently assumes more faults here rather than on users' machines.
#pragma once
#include <cstdint>
#include <type_traits>

#ifdef __i386__
// Calls the cdecl function with count word-sized arguments on a stack whose
// pointer, at the call, lies 4 bytes below a 16-byte boundary.
extern "C" intptr_t call_with_stack_off_by_4(const void* function, const intptr_t* args, int count);
#endif

template <typename T>
intptr_t as_word(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<intptr_t>(value);
  } else {
    return static_cast<intptr_t>(value);
  }
}

// function(args...) on a misaligned stack in the 32-bit build; a plain call in the
// 64-bit one, whose calling convention guarantees 16 bytes to every callee.
template <typename R, typename... P, typename... A>
R call_misaligned(R(__cdecl* function)(P...), A... args) {
#ifdef __i386__
  static_assert(sizeof...(P) == sizeof...(A), "one argument per parameter");
  const intptr_t words[sizeof...(A) + 1] = {as_word(static_cast<P>(args))..., 0};
  const intptr_t result =
      call_with_stack_off_by_4(reinterpret_cast<const void*>(function), words, sizeof...(A));
  if constexpr (std::is_void_v<R>) {
    (void)result;
  } else if constexpr (std::is_pointer_v<R>) {
    return reinterpret_cast<R>(result);
  } else {
    return static_cast<R>(result);
  }
#else
  return function(static_cast<P>(args)...);
#endif
}
