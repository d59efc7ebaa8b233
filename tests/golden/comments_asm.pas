PROCEDURE Beep; ASSEMBLER;
ASM { the block }
  MOV AH, 2 { service }
  { the bell }
  MOV DL, 7; MOV AX, 1 (* two on a line *) INT 21h
@@Again: { loop }
  PUSH DS // keep it
  POP DS
END;
BEGIN
  ASM MOV AX, 1 {one} END;
END.
