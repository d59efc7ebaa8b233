BEGIN
CASE n OF 1: WriteLn(x:5); END;
END.
