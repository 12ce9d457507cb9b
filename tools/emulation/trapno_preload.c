// Preloaded into 32-bit processes that run under qemu-user. For a fault of the
// guest program qemu-user leaves sigcontext.trapno at -1, while 32-bit Wine tells
// faults apart by that number: every access violation would become an illegal
// instruction and guard pages (stack growth) would break. This wraps the fault
// handlers the process installs and fills in the number the CPU would have given.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <ucontext.h>

#ifdef __i386__
typedef void (*SigInfoHandler)(int, siginfo_t*, void*);
static SigInfoHandler installed[NSIG];

static int is_fault(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGTRAP;
}

// The x86 exception vector behind each signal and code.
static int trap_number(int sig, int code) {
  switch (sig) {
    case SIGSEGV: return code == SEGV_MAPERR || code == SEGV_ACCERR ? 14 : 13;  // page fault : protection
    case SIGBUS: return 12;                                                     // stack segment
    case SIGILL: return 6;                                                      // invalid opcode
    case SIGFPE: return code == FPE_INTDIV ? 0 : 16;                            // divide : x87 error
    default: return code == TRAP_BRKPT ? 3 : 1;                                 // breakpoint : debug
  }
}

static void fill_trapno(int sig, siginfo_t* info, void* context) {
  greg_t* trapno = &((ucontext_t*)context)->uc_mcontext.gregs[REG_TRAPNO];
  if (*trapno == -1) *trapno = trap_number(sig, info->si_code);
  installed[sig](sig, info, context);
}

int sigaction(int sig, const struct sigaction* act, struct sigaction* old) {
  static int (*real)(int, const struct sigaction*, struct sigaction*);
  if (!real) real = (int (*)(int, const struct sigaction*, struct sigaction*))dlsym(RTLD_NEXT, "sigaction");
  if (sig <= 0 || sig >= NSIG || !is_fault(sig)) return real(sig, act, old);

  // The new handler is in place before the wrapper can run it.
  const SigInfoHandler before = installed[sig];
  struct sigaction wrapped;
  if (act) installed[sig] = (act->sa_flags & SA_SIGINFO) ? act->sa_sigaction : 0;
  if (act && (act->sa_flags & SA_SIGINFO)) {
    wrapped = *act;
    wrapped.sa_sigaction = fill_trapno;
  }
  const int result = real(sig, act && (act->sa_flags & SA_SIGINFO) ? &wrapped : act, old);
  if (result != 0) installed[sig] = before;
  // The caller sees its own handler, never the wrapper.
  if (old && (old->sa_flags & SA_SIGINFO) && old->sa_sigaction == fill_trapno) old->sa_sigaction = before;
  return result;
}
#endif
