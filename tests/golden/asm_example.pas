{$R-}
PROCEDURE Beep; ASSEMBLER;
ASM
  MOV AH, 2; MOV DL, 7
@@Again:
  INT 21h
  PUSH DS
  POP DS
END;
BEGIN
  x := 1; {$I-} y := 2;
  ASM MOV AX, 1 END;
END.
