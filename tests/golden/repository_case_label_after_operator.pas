begin
 case c of
  chr(27): x;
  #13: y;
  low(t)..high(t): begin a; end;
  ord(a(1)), ord(2): s := t;
 end;
 z;
end.
