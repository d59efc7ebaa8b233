PROCEDURE P;
(* Lays out
   three lines
   of text *)
BEGIN
  x := 1; { trailing
    over two lines }
  y := 2;
    {
      indented inside,
      moved with the brace
    }
  z := 3; {CR LF
and a lone CRend}
END;
