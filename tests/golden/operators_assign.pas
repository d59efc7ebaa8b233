begin
  Buffer+=Avail;
  Left -= 1;
  Scale*=2;
  Ratio/=Count;
  Total+=-Delta;
  Apart + = 1;
  Sum:=Sum+(Step*=2)
end.
