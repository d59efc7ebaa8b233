unit Low;
{$mode objfpc}
interface
implementation
function Add(A, B: LongInt): LongInt; assembler; nostackframe;
asm
  movl %edi, %eax
  addl %esi, %eax   # the sum
.Ldone:
  ret
end;
{$asmmode intel}
procedure Intel; assembler;
asm
  mov eax, 1; mov ebx, 2
  cpuid
  pxor xmm0, xmm0
end;
end.
