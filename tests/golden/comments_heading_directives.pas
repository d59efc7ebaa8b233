PROGRAM Guards;
VAR n: Integer;
{$IFDEF AI}
{$R-}
FUNCTION Think: Integer;
BEGIN
END;
{$ENDIF}
PROCEDURE Plain;
BEGIN
END;

{*****************************}
{ Counts, with a ruler above }
{*****************************}
PROCEDURE Count;
BEGIN
END;
BEGIN
END.
