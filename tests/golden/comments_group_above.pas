UNIT Lfn;
INTERFACE
VAR
  LFNAble: boolean; { Is LFN supported }
  { by the OS at all }

function Check: boolean;
IMPLEMENTATION
function Check: boolean;
begin
  Check := LFNAble;
end;
{ no more than this }

procedure Clear;
begin
  x := 1;
  { both set }

  y := 2;
end;
END.
