unit Ops;
{$mode objfpc}
interface
type
  TComplex = record
    Re, Im: Double;
    class operator Add(const A, B: TComplex): TComplex;
    class operator Implicit(X: Double): TComplex;
  end;
operator ** (L, R: Integer) Z: Integer;
operator := (X: Integer) C: TComplex;
implementation
operator ** (L, R: Integer) Z: Integer;
begin
  Z := L ** R;
end;
end.
