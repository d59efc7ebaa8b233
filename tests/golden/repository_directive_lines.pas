USES
  Objects,
  Textdisp,
{$IFDEF TextMode}
  Crt,
{$ENDIF}
  Dos;
VAR Env {$IFDEF REDIRECT} : Byte {$ENDIF};
BEGIN
  Show(a,   {$IFDEF X} b {$ELSE} c {$ENDIF});
  IF a
  {$IFDEF Y}
  AND b
  {$ENDIF}
  THEN x := 1;
END.
