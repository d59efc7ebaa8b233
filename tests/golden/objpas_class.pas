unit Shapes;
{$mode objfpc}{$H+}
interface
uses SysUtils, Classes;
type
  TShape = class;
  TShapeClass = class of TShape;
  TShape = class(TPersistent)
  private
    FCount: Integer;
    FItems: array of Integer;
    function GetItem(Index: Integer): Integer;
  strict private
    FHidden: Boolean;
  protected
    procedure Changed; virtual; abstract;
  strict protected
    procedure Paint(Canvas: TObject; const Rect: TRect); dynamic;
  public
    constructor Create; override;
    destructor Destroy; override; final;
    class function Make(Kind: Integer = 0): TShape; static; inline;
    class procedure Reset; virtual;
    class var Instances: Integer;
    procedure WMPaint(var Msg: TMessage); message WM_PAINT;
    function Area: Double; overload; deprecated 'use Size';
    function Area(Scale: Double): Double; overload; reintroduce;
    property Count: Integer read FCount write FCount default 0;
    property Items[Index: Integer]: Integer read GetItem; default;
    class property Total: Integer read Instances;
  published
    property Tag: Integer index 3 read FCount stored False;
  automated
    procedure Automate; dispid 1;
  end;
  TSquare = class sealed(TShape)
  end;
  TCircle = class(TShape);
implementation
end.
