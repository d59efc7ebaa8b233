UNIT Shapes;
INTERFACE
USES Objects;
TYPE
  TProc = PROCEDURE(x: Integer);
  TPoint = RECORD x, y: Integer; END;
  TShape = OBJECT(TObject)
    Origin: TPoint;
    CONSTRUCTOR Init(AX, AY: Integer);
    PROCEDURE Draw; VIRTUAL;
  PRIVATE
    Visible: Boolean;
  END;
PROCEDURE Show(VAR S: TShape);
FUNCTION Count: Integer;
IMPLEMENTATION
VAR Total: Integer;
CONSTRUCTOR TShape.Init(AX, AY: Integer);
BEGIN
  Origin.x := AX;
END;
FUNCTION Count: Integer;
BEGIN
  Count := Total;
END;
END.
