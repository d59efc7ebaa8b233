type
  t = procedure(s: tobject) of object;
begin
  x := f(a).b + g(c)
    + 1;
end.
