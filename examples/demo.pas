program demo; uses crt;
const max=3;
var i,n:integer; s:string;
{ Adds the numbers 1 to max and shows each partial sum. }
procedure show(x:integer);
begin
if x>0 then writeln('+',x) else writeln(x);
end;
begin
n:=0; s:='it''s'#13#10'done';
for i:=1 to max do begin n:=n+i; show(n); end;
case n of 1:n:=0; 2,3:show(n) else n:=-1 end;
repeat n:=n-1 until n<=0;
writeln(s, 1.5e-3:8:4);
end.
