PROGRAM Trail; { the name }
USES Crt; (* screen *)
VAR i: Integer; { counter }
BEGIN { main }
  i := 1; { one }
  IF i > 0 THEN { positive }
    i := 2 { two }
  ELSE i := 3;
  REPEAT { loop }
    i := i - 1
  UNTIL i = 0; { done }
  CASE i OF { which }
    1: { first } i := 0;
  END { case }
END. { program }
