unit Sections;
{$mode objfpc}{$modeswitch advancedrecords}
interface
type
  TCounter = class(TObject)
  private
    const
      Step = 1; Limit = 100;
    type
      TState = (csIdle, csBusy);
    var
      FCount: Integer;
      FState: TState;
    class var
      FInstances: Integer;
      FLast: TCounter;
  public
    class var Total: Integer;
    constructor Create;
    property Count: Integer read FCount;
  strict private
    var FHidden: Boolean;
  end;
  TVector = record
  private
    var FX, FY: Double;
  public
    const Zero: Double = 0.0;
    class operator +(const A, B: TVector): TVector;
  end;
  TTail = record
    Tag: Integer;
  private
    type TInner = Byte;
    var FInner: TInner;
  end;
implementation
constructor TCounter.Create;
begin
  Inc(FInstances);
end;
class operator TVector.+(const A, B: TVector): TVector;
begin
  Result.FX := A.FX + B.FX;
end;
end.
