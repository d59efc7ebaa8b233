PROGRAM Own;
{ First of two }
  { second of two }
VAR
  { the counter }
  i: Integer;

      { before the block }
BEGIN
  i := 0;
    { step }
  i := i +
  { the amount }
  1;
  IF i > 0 THEN
    { only when positive }
    i := 0
  { before else }
  ELSE
    i := 1;
  { last }
END.
