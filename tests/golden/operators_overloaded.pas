operator ** (const x, y: Real) z: Real;
begin
  z:=Exp(y*Ln(x))
end;
operator ><(const a, b: TSet) r: TSet;
begin
  r:=(a-b)+(b-a)
end;
operator << (v: TBits; n: Integer) r: TBits;
begin
  r:=v shl n
end;
operator >>(v: TBits; n: Integer) r: TBits;
begin
  r:=v shr n
end;
begin
  z:=a**b; s:=a><b; k:=k<<2; m:=k<<(n+1); k:=k>>1; x := a ** -b
end.
