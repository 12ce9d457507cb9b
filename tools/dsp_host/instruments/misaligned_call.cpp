#include "tools/dsp_host/instruments/misaligned_call.h"

#ifdef __i386__
// Copies the arguments onto a fresh frame whose stack pointer is 16k + 12 at the
// call, so the callee starts at 16k + 8 instead of the 16k + 12 a compiler that
// assumes 16-byte alignment expects.
asm(R"(
  .text
  .globl _call_with_stack_off_by_4
_call_with_stack_off_by_4:
  pushl %ebp
  movl %esp, %ebp
  pushl %esi
  pushl %edi
  movl 16(%ebp), %ecx
  movl 12(%ebp), %esi
  leal 20(,%ecx,4), %eax
  subl %eax, %esp
  andl $-16, %esp
  subl $4, %esp
  movl %esp, %edi
  cld
  rep movsl
  call *8(%ebp)
  leal -8(%ebp), %esp
  popl %edi
  popl %esi
  popl %ebp
  ret
)");
#endif
