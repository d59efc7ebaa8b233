unit GenRoutines;
{$mode objfpc}
interface
type
  TBox = class
    generic procedure Put<T>(const AValue: T);
    generic function Get<T>: T;
    generic class function Make<T>(AValue: T): T; static;
  end;
generic procedure Swap<T>(var A, B: T);
generic function Larger<T>(A, B: T): T; inline;
implementation
generic procedure Swap<T>(var A, B: T);
var
  C: T;
begin
  C := A; A := B; B := C;
end;
generic function Larger<T>(A, B: T): T;
begin
  if A > B then Result := A else Result := B;
end;
generic procedure TBox.Put<T>(const AValue: T);
begin
end;
generic function TBox.Get<T>: T;
begin
  Result := Default(T);
end;
generic class function TBox.Make<T>(AValue: T): T;
begin
  Result := specialize Larger<T>(AValue, AValue);
end;
end.
