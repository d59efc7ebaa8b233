{ Marked unit: the comment touches the mark }
unit Marked;
interface
procedure Tick; { once }
implementation
procedure Tick;
begin
  Inc(Count) // one more
end;
end.
