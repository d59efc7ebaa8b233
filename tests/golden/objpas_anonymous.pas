unit Anon;
{$mode delphi}
interface
type
  TProc = reference to procedure(X: Integer);
  TFunc = reference to function: Integer;
implementation
procedure Run;
var
  P: TProc;
begin
  P := procedure(X: Integer)
    begin
      Writeln(X);
    end;
  ForEach(List, procedure(const S: string) begin Writeln(S); end);
  P(1);
end;
end.
