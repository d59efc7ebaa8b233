PROGRAM Lines;
CONST
  Farben : ARRAY [ 0..1 ] OF Byte = (
{ 0} 0,0, {schwarz}
{ 1} 1,1  {blau}
  );
VAR
  lesen, {lesen oder schreiben?}
  komprimiert:BOOLEAN; {komprimiert}
BEGIN
  Writeln ( A, // first arg
            B, // second arg
            C );
  Write(Horizontal) {endfor};
  IF a THEN
    x := 1
  ELSE
    { nothing };
  REPEAT
    x := 1;
    { last in the body }
  UNTIL x;
  BEGIN
    y := 2;
      { deeper still }
  END {roobin} ;
END.
