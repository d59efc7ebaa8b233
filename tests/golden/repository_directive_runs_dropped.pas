UNIT Runs;
INTERFACE
IMPLEMENTATION
{$IFDEF A}{$DEFINE B}{$ENDIF}
{$IFDEF C}{$DEFINE D}{$ENDIF}
{$R-} { a note beside a directive }
VAR n: Integer;
{$IFDEF A}
{$R+}
{ a note on its own line parts the run }
{$I-}
(*$Q-*)
PROCEDURE Guarded;
BEGIN
END;
{$DEFINE E}{$DEFINE F}
{$DEFINE G} // beside
FUNCTION Last: Integer;
BEGIN
END;
{$ENDIF}
{$DEFINE H}
{$DEFINE I}
CONST k = 1;
END.
