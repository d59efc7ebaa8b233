unit Fcl.Base.Tokens;
{$mode objfpc}
interface
uses Fcl.Base.Streams, SysUtils in 'sysutils.pp';
const
  Mask = %1010 or &17 or $FF;
var
  &end, &begin: Integer;
resourcestring
  SCaption = 'Caption';
threadvar
  Depth: Integer;
procedure Copy(out Dest: TBytes; const Src: TBytes; Count: Integer = -1; Fill: Byte = 0);
implementation
procedure Copy(out Dest: TBytes; const Src: TBytes; Count: Integer; Fill: Byte);
begin
  &end := &begin + Mask;
end;
initialization
  Depth := 0;
finalization
  Depth := -1;
end.
