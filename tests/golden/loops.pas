BEGIN
WHILE i < 10 DO i := i + 1;
WITH r DO BEGIN a := 1; b := 2; END;
REPEAT x := x - 1; UNTIL x = 0;
END.
