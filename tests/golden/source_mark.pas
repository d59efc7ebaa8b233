program Marked; { title }
var
  Count: Integer;
begin
  Count := 1;
  WriteLn(Count)
end.
