PROGRAM Aligned;
PROCEDURE Screen; ASSEMBLER;
ASM
  Add   SI, BX      { DS:SI - Screen start addr }
  Mov DI, SI        { ES:DI = DS:SI }
  Mov   CX, 80      { a row of words }
                    { and the carry }
  Int   10h
END;
BEGIN
  a:=b+c;   { grows }
  d:=e;     { with it }
  x := 1;             { the first }
  IF a THEN b := 1;   { split by the layout }
  c := 2;             { below it }

  y := 2;       { after a blank line }
  zz := 3;      { a group again }
  w := 1;                                                                  { within }
  v:=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa+bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb-ccc; { past it }
  u := 2;                                                                  { again }
  t := 3;                                                                  (* and on *)
END.
