unit Recs;
{$mode objfpc}{$modeswitch advancedrecords}
interface
type
  TVec = record
  private
    FX, FY: Double;
  public
    constructor Create(AX, AY: Double);
    function Length: Double; inline;
    class operator + (const A, B: TVec): TVec;
    property X: Double read FX;
  end;
  TVariant = packed record
    Kind: Byte;
    case Tag: Byte of
      0: (I: Integer);
      1: (R: Double)
  end;
  TOldObject = object(TBase)
    Field: Integer;
    procedure Run; virtual;
  private
    Secret: Integer;
  end;
  TNotify = procedure(Sender: TObject) of object;
  TCallback = function(X: Integer): Integer; cdecl;
implementation
end.
