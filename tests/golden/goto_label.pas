BEGIN
CASE n OF 1: BEGIN L: x := 1; END; END;
L: x := 1;
END.
