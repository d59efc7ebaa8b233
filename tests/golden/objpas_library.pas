library Shapes;
{$mode delphi}
uses SysUtils;
function Area(W, H: Double): Double; stdcall;
begin
  Result := W * H;
end;
exports
  Area name 'shape_area',
  Area index 2;
begin
end.
