CONST
  max_chip = __SiS;

{DAC types}
  dac_none = 0;
  { the rest }


  dac_all = 9;
BEGIN
  x := 1;

  { two lines
    of it }
  y := 2;
  { hung under y }

  z := 3;
END.
