PROCEDURE P;
BEGIN
x := 1;
{ right:
    the lines after the first
  move with it }
y:=2; { trailing, moved right
      with the brace }
        { left with room:
            back as far as
          the brace }
      { left without room:
  this line has too few blanks,
    so none moves }
    (* tabs:
	one tab, cut into
	    and kept *)
      { blank lines need no room

   
        and keep their blanks }
END;
