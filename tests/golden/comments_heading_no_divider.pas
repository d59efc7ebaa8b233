PROGRAM Heads;
VAR n: Integer;

{ Shows n }
{ on the screen }
PROCEDURE Show;
BEGIN
END;

(* Counts *)
FUNCTION Count: Integer; FORWARD;
{ main }
BEGIN
END.
