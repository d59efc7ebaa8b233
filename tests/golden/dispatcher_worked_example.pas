PROGRAM Demo; USES Crt;
CONST Max = 3;
VAR i, n: Integer;
PROCEDURE Show(x: Integer);
BEGIN
IF x > 0 THEN WriteLn('+', x) ELSE WriteLn(x);
END;
BEGIN { main }
n := 0;
FOR i := 1 TO Max DO BEGIN n := n + i; Show(n); END;
CASE n OF 1: n := 0; 2, 3: Show(n) ELSE n := -1 END;
REPEAT n := n - 1 UNTIL n <= 0;
END.
