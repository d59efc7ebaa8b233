(* Turbo Pascal 7 code that the new operators must not touch *)
begin
  if (a<>b) and (a<=c) and (b>=c) then x:=x*-1;
  if a=-1 then y:=a<-1;
  r:=[1..9]; v:=t(.2.); p^.n:=q^; s:=^M;
  x:=a*(b-c)/(d+e);
  if a>b then x:=a-(b) (**)
end.
