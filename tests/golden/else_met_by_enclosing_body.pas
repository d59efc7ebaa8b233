BEGIN
IF a THEN IF b THEN x := 1 ELSE y := 2;
FOR i := 1 TO 2 DO IF a THEN x := 1 ELSE y := 2;
END.
