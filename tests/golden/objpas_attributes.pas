unit Attr;
{$mode delphi}
interface
type
  TNode = class
  private
    [Weak] FParent: TNode;
    [Unsafe]
    FOwner: TObject;
  public
    [Test]
    [TestCase('A', '1,2')]
    procedure Check(const [ref] Value: TNode; out Count: Integer);
  end;
implementation
end.
