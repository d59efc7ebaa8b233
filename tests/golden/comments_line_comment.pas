BEGIN
  x := a + // the first part
    b;
  IF x > 0 // positive
  THEN y := 1;
  f(a, // the first
    b);
  z := 1; // ends the line
  // own line
  w := 2
END.
